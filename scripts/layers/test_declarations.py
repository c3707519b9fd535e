"""The declaration rule of the layer check on small trees (python3 -m unittest, step 05)."""
import unittest

import declarations

LOWER_HEADER = """#pragma once

namespace tessaryn {

class CommandTable {
public:
    void add(int name);
};

// Each area adds its own commands.
[[nodiscard]] bool register_area_commands(
    CommandTable& table);
void register_own_commands(CommandTable& table);

}
"""

OWN_DEFINITION = """namespace tessaryn {

void register_own_commands(CommandTable& table)
{
    table.add(1);
}

}
"""

UPPER_DEFINITION = """namespace tessaryn {

namespace {

    void register_own_commands(CommandTable&) { }

}

void CommandTable::add(int) { }

bool register_area_commands(CommandTable& table)
{
    return true;
}

}
"""

UPPER_HEADER = """#pragma once

namespace tessaryn {

bool register_area_commands(CommandTable& table);

}
"""


def folder_of(relative):
    return relative.rsplit("/", 1)[0]


def problems(files):
    return declarations.upward_declarations(
        [(None, relative, text) for relative, text in files.items()], folder_of)


class UpwardDeclarations(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("a registration declared below its definition",
             {"core/commands/table.hpp": LOWER_HEADER, "core/commands/own.cpp": OWN_DEFINITION,
              "core/area/area.cpp": UPPER_DEFINITION},
             ["src/core/commands/table.hpp:11: register_area_commands is declared in core/commands but defined in "
              "core/area (src/core/area/area.cpp:11): declare it in a header of core/area"]),
            ("the defining folder declares it too",
             {"core/commands/table.hpp": LOWER_HEADER, "core/commands/own.cpp": OWN_DEFINITION,
              "core/area/area.cpp": UPPER_DEFINITION, "core/area/area.hpp": UPPER_HEADER},
             []),
            ("a seam defined by its implementation folder",
             {"platform/table.hpp": LOWER_HEADER, "platform/linux/area.cpp": UPPER_DEFINITION},
             []),
            ("a definition only the composition root declares",
             {"app/table.hpp": UPPER_HEADER, "core/area/area.cpp": UPPER_DEFINITION},
             ["src/app/table.hpp:5: register_area_commands is declared in app but defined in core/area "
              "(src/core/area/area.cpp:11): declare it in a header of core/area"]),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(problems(files), expected)


if __name__ == "__main__":
    unittest.main()
