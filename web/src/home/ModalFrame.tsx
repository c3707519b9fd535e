import type { ReactNode } from "react";
import { COLORS } from "../shared/styles";

/** A dialog over a dimmed, blurred page, with × to dismiss it in its corner. */
export function ModalFrame({ labelledBy, onDismiss, children }: { labelledBy: string; onDismiss: () => void; children: ReactNode }) {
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
        aria-labelledby={labelledBy}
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
          onClick={onDismiss}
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
        {children}
      </div>
    </div>
  );
}
