import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { COLORS } from "../shared/styles";
import { MODE_GROUPS, MODE_LABELS, NEW_MODES, modeLabel } from "../shared/modes";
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

export const LIST_MAX_HEIGHT = 380;
const LIST_GAP = 6;
const WINDOW_MARGIN = 8;

export interface ListPlacement {
  upward: boolean;
  maxHeight: number;
}

/**
 * Where the open list goes so that all of it is inside the window: below the button when the
 * list fits there, else on the side with more room, never higher than LIST_MAX_HEIGHT. The list
 * scrolls inside itself for the rest.
 */
export function placeList(buttonTop: number, buttonBottom: number, windowHeight: number, listHeight: number): ListPlacement {
  const below = windowHeight - buttonBottom - LIST_GAP - WINDOW_MARGIN;
  const above = buttonTop - LIST_GAP - WINDOW_MARGIN;
  const wanted = Math.min(listHeight, LIST_MAX_HEIGHT);
  const upward = below < wanted && above > below;
  return { upward, maxHeight: Math.max(0, Math.min(LIST_MAX_HEIGHT, upward ? above : below)) };
}

/** The mode picker of the home page, grouped as MODE_GROUPS says. */
export function ModeDropdown() {
  const currentMode = pageStore((s) => s.currentMode);
  const [open, setOpen] = useState(false);
  const [hover, setHover] = useState(false);
  const [placement, setPlacement] = useState<ListPlacement>({ upward: false, maxHeight: LIST_MAX_HEIGHT });
  const root = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);

  // Measured before the list is painted, and again when the window changes size.
  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const button = root.current?.getBoundingClientRect();
      if (!button) return;
      setPlacement(placeList(button.top, button.bottom, window.innerHeight, list.current?.scrollHeight ?? LIST_MAX_HEIGHT));
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [open]);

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
          ref={list}
          role="listbox"
          aria-label="Modes"
          data-placement={placement.upward ? "above" : "below"}
          style={{
            position: "absolute",
            ...(placement.upward ? { bottom: `calc(100% + ${LIST_GAP}px)` } : { top: `calc(100% + ${LIST_GAP}px)` }),
            left: 0,
            width: "100%",
            background: COLORS.card,
            border: `1.5px solid ${COLORS.inputBorder}`,
            borderRadius: 8,
            boxShadow: "0 12px 32px rgba(0, 0, 0, 0.6)",
            maxHeight: placement.maxHeight,
            overflowY: "auto",
            overscrollBehavior: "contain",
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
