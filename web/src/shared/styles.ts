// The palette, and the inline styles that depend on it (the buttons are classes of the style sheet).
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

// A drop-down list in the palette: the control is drawn by the page (no native light widget),
// with its own chevron; the open list is asked for dark colours too.
const SELECT_CHEVRON =
  "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='12' height='12' viewBox='0 0 12 12'%3E%3Cpath d='M2 4.5 6 8.5 10 4.5' fill='none' stroke='%23888888' stroke-width='1.6' stroke-linecap='round'/%3E%3C/svg%3E\")";

export const selectStyle: CSSProperties = {
  appearance: "none",
  WebkitAppearance: "none",
  colorScheme: "dark",
  backgroundColor: COLORS.input,
  backgroundImage: SELECT_CHEVRON,
  backgroundRepeat: "no-repeat",
  backgroundPosition: "right 10px center",
  border: `1px solid ${COLORS.inputBorder}`,
  borderRadius: 6,
  color: COLORS.accent,
  fontSize: 13,
  padding: "8px 30px 8px 10px",
  width: "100%",
};

export const disabledLook: CSSProperties = { opacity: 0.5, cursor: "not-allowed" };
