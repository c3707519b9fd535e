import { MODE_LABELS, NEW_MODES, type ModeId } from "../shared/modes";
import { COLORS } from "../shared/styles";

function NewBadge() {
  return (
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
  );
}

/** One mode of the open list; the chosen one is marked by an accent edge. */
export function ModeOption({ id, selected, onChoose }: { id: ModeId; selected: boolean; onChoose: () => void }) {
  return (
    <div
      role="option"
      aria-selected={selected}
      className={selected ? undefined : "tsr-mode-row"}
      onClick={onChoose}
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
      {NEW_MODES.has(id) && <NewBadge />}
    </div>
  );
}
