import { useState } from "react";
import { modeLabel } from "../shared/modes";
import { COLORS } from "../shared/styles";

function Chevron({ open }: { open: boolean }) {
  return (
    <svg
      width="12"
      height="12"
      viewBox="0 0 12 12"
      aria-hidden="true"
      style={{ transform: open ? "rotate(180deg)" : "none", transition: "transform 150ms ease" }}
    >
      <path d="M2 4.5 6 8.5 10 4.5" fill="none" stroke={COLORS.textSoft} strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}

/** "MODE" and the current mode's label; its border lights while open or under the pointer. */
export function ModeButton({ mode, open, onToggle }: { mode: string; open: boolean; onToggle: () => void }) {
  const [hover, setHover] = useState(false);
  return (
    <button
      type="button"
      aria-haspopup="listbox"
      aria-expanded={open}
      onClick={onToggle}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        width: "100%",
        display: "flex",
        alignItems: "center",
        gap: 10,
        background: COLORS.input,
        border: `1.5px solid ${open || hover ? COLORS.accent : COLORS.inputBorder}`,
        borderRadius: 6,
        padding: "10px 14px",
        color: COLORS.accent,
        fontSize: 14,
        fontWeight: 600,
        transition: "border-color 150ms ease",
        textAlign: "left",
      }}
    >
      <span style={{ color: COLORS.textSoft, fontSize: 11, letterSpacing: "0.15em", fontWeight: 600 }}>MODE</span>
      <span style={{ flex: 1, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{modeLabel(mode)}</span>
      <Chevron open={open} />
    </button>
  );
}
