/** Why APPLY did not take the hotkey, in a red box. */
export function HotkeyError({ text }: { text: string }) {
  return (
    <div
      role="alert"
      style={{
        color: "#fca5a5",
        background: "rgba(239, 68, 68, 0.1)",
        border: "1px solid rgba(239, 68, 68, 0.3)",
        borderRadius: 6,
        fontSize: 12,
        padding: "8px 10px",
        lineHeight: 1.5,
      }}
    >
      {text}
    </div>
  );
}
