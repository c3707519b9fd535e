import type { ReactNode } from "react";
import { COLORS } from "../shared/styles";

/** One card of the settings page with its upper-case title. */
export function SettingsSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section
      aria-label={title}
      className="tsr-card flex-col gap-3"
      style={{ padding: 16, flexShrink: 0 }}
    >
      <h2
        style={{
          color: COLORS.accent,
          fontSize: 10,
          letterSpacing: "0.25em",
          fontWeight: 800,
          opacity: 0.85,
          textTransform: "uppercase",
        }}
      >
        {title}
      </h2>
      {children}
    </section>
  );
}

export function FieldLabel({ children, htmlFor }: { children: ReactNode; htmlFor?: string }) {
  return (
    <label htmlFor={htmlFor} style={{ color: COLORS.textStrong, fontSize: 11, fontWeight: 600, display: "block" }}>
      {children}
    </label>
  );
}

export function Hint({ children }: { children: ReactNode }) {
  return <div style={{ color: COLORS.textFaint, fontSize: 10, lineHeight: 1.5 }}>{children}</div>;
}

export function ErrorText({ children }: { children: ReactNode }) {
  return (
    <div role="alert" style={{ color: COLORS.error, fontSize: 11, lineHeight: 1.5, wordBreak: "break-word" }}>
      {children}
    </div>
  );
}
