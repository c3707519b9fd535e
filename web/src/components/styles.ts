// Shared inline styles of the palette (see the style sheet for the colour properties).
import type { CSSProperties } from "react";

export const COLORS = {
  background: "#0f0f0f",
  accent: "#00d4ff",
  onAccent: "#0f0f0f",
  recording: "#ff3333",
  success: "#22c55e",
  successGround: "#0e2a23",
  card: "#141414",
  cardBorder: "#1f1f1f",
  input: "#1a1a1a",
  inputBorder: "#2a2a2a",
  pill: "#161616",
  divider: "#232323",
  textStrong: "#bbbbbb",
  text: "#aaaaaa",
  textSoft: "#888888",
  textFaint: "#666666",
  error: "#ff6b6b",
  selectedRow: "#1c2730",
  switchedOnRow: "#0d2934",
  updateBanner: "#0a2229",
} as const;

const buttonBase: CSSProperties = {
  fontSize: 11,
  fontWeight: 800,
  letterSpacing: "0.18em",
  textTransform: "uppercase",
  borderRadius: 6,
  padding: "10px 16px",
  whiteSpace: "nowrap",
};

export const primaryButton: CSSProperties = {
  ...buttonBase,
  background: COLORS.accent,
  color: COLORS.onAccent,
  border: "none",
};

export const secondaryButton: CSSProperties = {
  ...buttonBase,
  fontWeight: 700,
  background: "transparent",
  color: COLORS.textSoft,
  border: `1px solid ${COLORS.inputBorder}`,
};

export const accentOutlineButton: CSSProperties = {
  ...buttonBase,
  background: "transparent",
  color: COLORS.accent,
  border: `1px solid ${COLORS.accent}`,
};

export const disabledLook: CSSProperties = { opacity: 0.5, cursor: "not-allowed" };
