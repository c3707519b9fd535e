import { commands } from "../api/commands";
import { COLORS } from "../shared/styles";
import { log } from "../shared/log";
import { pageStore } from "../store/pageStore";
import { ModalFrame } from "./ModalFrame";

const fullWidth = { width: "100%", padding: "12px 16px" };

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

  return (
    <ModalFrame labelledBy="api-key-modal-title" onDismiss={dismiss}>
      <h2 id="api-key-modal-title" style={{ color: COLORS.accent, fontSize: 16, fontWeight: 800, letterSpacing: "0.12em", paddingRight: 20 }}>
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
    </ModalFrame>
  );
}
