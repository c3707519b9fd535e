import { useEffect, useRef, useState } from "react";
import { COLORS } from "../components/styles";
import { MODE_GROUPS, MODE_LABELS, NEW_MODES, modeLabel } from "../modes/modes";
import { pageStore } from "../store/pageStore";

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

/** The mode picker of the home page, grouped as MODE_GROUPS says. */
export function ModeDropdown() {
  const currentMode = pageStore((s) => s.currentMode);
  const [open, setOpen] = useState(false);
  const [hover, setHover] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [open]);

  const choose = (id: string) => {
    pageStore.getState().setMode(id);
    setOpen(false);
  };

  return (
    <div ref={root} style={{ position: "relative", width: 300 }}>
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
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
        <span style={{ flex: 1, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
          {modeLabel(currentMode)}
        </span>
        <Chevron open={open} />
      </button>
      {open && (
        <div
          role="listbox"
          aria-label="Modes"
          style={{
            position: "absolute",
            top: "calc(100% + 6px)",
            left: 0,
            width: "100%",
            background: COLORS.card,
            border: `1.5px solid ${COLORS.inputBorder}`,
            borderRadius: 8,
            boxShadow: "0 12px 32px rgba(0, 0, 0, 0.6)",
            maxHeight: 380,
            overflowY: "auto",
            zIndex: 50,
            padding: "4px 0",
          }}
        >
          {MODE_GROUPS.map((group, index) => (
            <div key={group.name} role="group" aria-label={group.name}>
              {index > 0 && <div style={{ height: 1, background: COLORS.divider, margin: "4px 0" }} />}
              <div
                style={{
                  color: COLORS.accent,
                  fontSize: 10,
                  fontWeight: 800,
                  letterSpacing: "0.28em",
                  padding: "8px 14px 4px",
                }}
              >
                {group.name.toUpperCase()}
              </div>
              {group.ids.map((id) => {
                const selected = id === currentMode;
                return (
                  <div
                    key={id}
                    role="option"
                    aria-selected={selected}
                    className={selected ? undefined : "tsr-mode-row"}
                    onClick={() => choose(id)}
                    style={{
                      display: "flex",
                      alignItems: "center",
                      justifyContent: "space-between",
                      cursor: "pointer",
                      fontSize: 13,
                      padding: "7px 14px 7px 12px",
                      borderLeft: `2px solid ${selected ? COLORS.accent : "transparent"}`,
                      background: selected ? COLORS.selectedRow : undefined,
                      color: selected ? COLORS.accent : "#cccccc",
                      fontWeight: selected ? 700 : 400,
                    }}
                  >
                    <span>{MODE_LABELS[id]}</span>
                    {NEW_MODES.has(id) && (
                      <span
                        style={{
                          color: COLORS.success,
                          background: COLORS.successGround,
                          border: "1px solid #16a34a",
                          fontSize: 8,
                          fontWeight: 800,
                          letterSpacing: "0.15em",
                          padding: "2px 5px",
                          borderRadius: 3,
                        }}
                      >
                        NEW
                      </span>
                    )}
                  </div>
                );
              })}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
