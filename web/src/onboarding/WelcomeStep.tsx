import { AppLogo } from "../shared/AppLogo";
import { COLORS } from "../shared/styles";

export function WelcomeStep({ onNext }: { onNext: () => void }) {
  return (
    <div className="flex-col items-center gap-6 text-center max-w-md w-full">
      <AppLogo size={96} />
      <h1 style={{ color: COLORS.accent, fontSize: 32, fontWeight: 800, letterSpacing: "0.2em", marginRight: "-0.2em" }}>
        TESSARYN
      </h1>
      <div style={{ color: COLORS.textSoft, fontSize: 12, letterSpacing: "0.18em" }}>SPEAK IT ROUGH. PASTE IT POLISHED.</div>
      <p style={{ color: "#dddddd", fontSize: 14, lineHeight: 1.7 }}>
        Speak rough ideas. Tessaryn turns them into polished business content — tweet threads, emails, book descriptions,
        AI prompts — pasted right at your cursor in seconds.
      </p>
      <p style={{ color: COLORS.textSoft, fontSize: 12 }}>Three quick checks and you're set.</p>
      <button
        type="button"
        onClick={onNext}
        className="tsr-button tsr-primary"
        style={{ fontSize: 12, letterSpacing: "0.2em", padding: "13px 26px" }}
      >
        GET STARTED →
      </button>
    </div>
  );
}
