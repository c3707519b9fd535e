import { MODE_GROUPS } from "../shared/modes";
import { COLORS } from "../shared/styles";
import { pageStore } from "../store/pageStore";
import { ModeButton } from "./ModeButton";
import { ModeOption } from "./ModeOption";
import { LIST_GAP } from "./placeList";
import { useDropdown } from "./useDropdown";

/** The mode picker of the home page, grouped as MODE_GROUPS says. */
export function ModeDropdown() {
  const currentMode = pageStore((s) => s.currentMode);
  const { open, setOpen, placement, root, list } = useDropdown();

  const choose = (id: string) => {
    pageStore.getState().setMode(id);
    setOpen(false);
  };

  return (
    <div ref={root} style={{ position: "relative", width: 300 }}>
      <ModeButton mode={currentMode} open={open} onToggle={() => setOpen((o) => !o)} />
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
              <div style={{ color: COLORS.accent, fontSize: 10, fontWeight: 800, letterSpacing: "0.28em", padding: "8px 14px 4px" }}>
                {group.name.toUpperCase()}
              </div>
              {group.ids.map((id) => (
                <ModeOption key={id} id={id} selected={id === currentMode} onChoose={() => choose(id)} />
              ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
