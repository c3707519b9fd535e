import type { CSSProperties } from "react";
import { COLORS } from "../shared/styles";
import { pageStore } from "../store/pageStore";

const smallButton: CSSProperties = {
  minWidth: 70,
  border: `1px solid ${COLORS.inputBorder}`,
  color: COLORS.text,
  borderRadius: 5,
  padding: "5px 8px",
};

const copiedLook: CSSProperties = {
  color: COLORS.success,
  background: COLORS.successGround,
  border: `1px solid ${COLORS.success}`,
};

function copyToClipboard(text: string): void {
  try {
    // Not awaited: the mark shows whether or not the web view's clipboard takes the text.
    navigator.clipboard?.writeText(text).catch(() => {});
  } catch {
    // No clipboard at all: the mark still shows.
  }
}

function ResultCard({ text, copied, onCopied }: { text: string; copied: boolean; onCopied: () => void }) {
  return (
    <section
      aria-label="Last result"
      className="w-full max-w-sm flex-col flex-1"
      style={{
        background: COLORS.input,
        border: `1px solid ${COLORS.inputBorder}`,
        borderRadius: 6,
        padding: "12px 14px",
        gap: 10,
      }}
    >
      <div className="flex items-center justify-between">
        <span style={{ color: COLORS.accent, fontSize: 10, letterSpacing: "0.2em", fontWeight: 700 }}>LAST RESULT</span>
        <span className="flex gap-1.5">
          <button
            type="button"
            className={copied ? "tsr-small-button" : "tsr-small-button tsr-hover-accent"}
            style={copied ? { ...smallButton, ...copiedLook } : smallButton}
            onClick={() => {
              copyToClipboard(text);
              onCopied();
            }}
          >
            {copied ? "COPIED ✓" : "COPY"}
          </button>
          <button
            type="button"
            className="tsr-small-button tsr-hover-accent"
            title="Clear the result (can be undone)"
            style={smallButton}
            onClick={() => pageStore.getState().clearLastResult()}
          >
            CLEAR
          </button>
        </span>
      </div>
      <div
        data-testid="last-result-text"
        style={{
          color: "#ffffff",
          fontSize: 12,
          lineHeight: 1.6,
          whiteSpace: "pre-wrap",
          overflowY: "auto",
          flex: 1,
          minHeight: 0,
          wordBreak: "break-word",
        }}
      >
        {text}
      </div>
    </section>
  );
}

function ClearedBar() {
  return (
    <div className="w-full max-w-sm flex items-center justify-between" style={{ gap: 10, padding: "4px 2px" }}>
      <span style={{ color: COLORS.textSoft, fontSize: 10, letterSpacing: "0.2em" }}>RESULT CLEARED</span>
      <button type="button" className="tsr-button tsr-accent-outline tsr-mini" onClick={() => pageStore.getState().undoClearResult()}>
        UNDO CLEAR
      </button>
    </div>
  );
}

/** "LAST RESULT" with COPY and CLEAR, or the "RESULT CLEARED" bar with its undo. */
export function LastResult({ copied, onCopied }: { copied: boolean; onCopied: () => void }) {
  const text = pageStore((s) => s.lastTranscription);
  const cleared = pageStore((s) => s.lastCleared);
  if (text) return <ResultCard text={text} copied={copied} onCopied={onCopied} />;
  if (cleared !== null) return <ClearedBar />;
  return null;
}
