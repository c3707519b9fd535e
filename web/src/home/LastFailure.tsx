import { COLORS } from "../shared/styles";
import { pageStore } from "../store/pageStore";

/** The last failed dictation, under the last result, until a dictation gets through. */
export function LastFailure({ onOpenSettings }: { onOpenSettings: () => void }) {
  const failure = pageStore((s) => s.lastFailure);
  if (!failure) return null;
  return (
    <section
      aria-label="Last failure"
      className="w-full max-w-sm flex"
      style={{
        background: COLORS.card,
        border: "1px solid rgba(255, 51, 51, 0.45)",
        borderRadius: 6,
        padding: "10px 12px",
        gap: 10,
        alignItems: "flex-start",
        flexShrink: 0,
      }}
    >
      <span
        aria-hidden="true"
        style={{ width: 8, height: 8, borderRadius: "50%", background: COLORS.recording, flexShrink: 0, marginTop: 4 }}
      />
      <div className="flex-col" style={{ gap: 4, flex: 1, minWidth: 0 }}>
        <div style={{ color: COLORS.error, fontSize: 12, lineHeight: 1.5 }}>{failure.message}</div>
        {failure.detail && (
          <div
            data-testid="failure-detail"
            style={{ color: COLORS.textSoft, fontSize: 10, lineHeight: 1.5, wordBreak: "break-word" }}
          >
            {failure.detail}
          </div>
        )}
        {failure.action === "open-settings" && (
          <button
            type="button"
            className="tsr-button tsr-accent-outline tsr-mini"
            style={{ alignSelf: "flex-start", marginTop: 4 }}
            onClick={onOpenSettings}
          >
            OPEN SETTINGS
          </button>
        )}
      </div>
    </section>
  );
}
