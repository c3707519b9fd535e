#include "base/error/error.hpp"

namespace tessaryn {

std::string Error::chain() const
{
    std::string text = m_message;
    for (auto const* cause = m_cause.get(); cause; cause = cause->m_cause.get())
        text += ": " + cause->m_message;
    return text;
}

}
