import { COLORS } from "./styles";

const COMMAND = "tessaryn --toggle";

/** What to do when the hotkey is not heard; the command to bind is set in code type. */
export function HotkeyAdvice({ text, size = 11 }: { text: string; size?: number }) {
  const parts = text.split(COMMAND);
  return (
    <p role="status" aria-label="Hotkey" style={{ color: "#fcd34d", fontSize: size, lineHeight: 1.6, margin: 0 }}>
      {parts.map((part, i) => (
        <span key={i}>
          {part}
          {i < parts.length - 1 && (
            <code style={{ color: COLORS.accent, fontFamily: "inherit", fontWeight: 700, whiteSpace: "nowrap" }}>{COMMAND}</code>
          )}
        </span>
      ))}
    </p>
  );
}
