import { commands } from "../api/commands";
import { COLORS } from "../shared/styles";
import { log } from "../shared/log";
import { pageStore } from "../store/pageStore";

/** The dialog shown when a mode needs an Anthropic key that is not set. */
export function ApiKeyModal({ onOpenSettings }: { onOpenSettings: () => void }) {
  const mode = pageStore((s) => s.apiKeyMissingFor);
  if (mode === null) return null;

  const dismiss = () => pageStore.getState().setApiKeyMissingFor(null);
  const getKey = () =>
    commands.openAnthropicKeysPage().catch((error) => log.error("Failed to open Anthropic keys page:", error));
  const openSettings = () => {
    dismiss();
    onOpenSettings();
  };
  const useRaw = () => {
    pageStore.getState().setMode("raw");
    dismiss();
  };

  const fullWidth = { width: "100%", padding: "12px 16px" };
  return (
    <div
      style={{
        position: "fixed",
        inset: 0,
        background: "rgba(0, 0, 0, 0.85)",
        backdropFilter: "blur(6px)",
        WebkitBackdropFilter: "blur(6px)",
        zIndex: 1000,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        padding: 20,
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="api-key-modal-title"
        style={{
          position: "relative",
          width: "100%",
          maxWidth: 440,
          background: COLORS.card,
          border: `1px solid ${COLORS.inputBorder}`,
          borderRadius: 12,
          padding: "28px 24px 24px",
          display: "flex",
          flexDirection: "column",
          gap: 14,
        }}
      >
        <button
          type="button"
          aria-label="Dismiss"
          onClick={dismiss}
          style={{
            position: "absolute",
            top: 10,
            right: 12,
            background: "transparent",
            border: "none",
            color: COLORS.textSoft,
            fontSize: 20,
            lineHeight: 1,
            padding: 4,
          }}
        >
          ×
        </button>
        <h2
          id="api-key-modal-title"
          style={{ color: COLORS.accent, fontSize: 16, fontWeight: 800, letterSpacing: "0.12em", paddingRight: 20 }}
        >
          {mode.toUpperCase()} NEEDS A KEY
        </h2>
        <p style={{ color: "#cccccc", fontSize: 14, lineHeight: 1.6 }}>
          {mode} uses Anthropic's Claude to polish your transcript. To use it, you need a free Anthropic API key.
        </p>
        <p style={{ color: COLORS.textSoft, fontSize: 12, lineHeight: 1.6 }}>
          New Anthropic accounts get <b style={{ color: COLORS.success }}>$5 of free credit</b> — that's roughly 17,000
          polishings before you pay anything. Your raw transcript was pasted at your cursor in the meantime.
        </p>
        <div className="flex-col" style={{ gap: 8, marginTop: 4 }}>
          <button type="button" className="tsr-button tsr-primary" style={fullWidth} onClick={getKey}>
            GET A FREE ANTHROPIC KEY →
          </button>
          <button type="button" className="tsr-button tsr-accent-outline" style={fullWidth} onClick={openSettings}>
            I ALREADY HAVE A KEY · OPEN SETTINGS
          </button>
          <button type="button" className="tsr-button tsr-secondary tsr-hover-accent" style={fullWidth} onClick={useRaw}>
            USE RAW TRANSCRIPT INSTEAD
          </button>
        </div>
      </div>
    </div>
  );
}
