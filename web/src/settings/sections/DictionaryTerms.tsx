import { COLORS } from "../../shared/styles";

/** The stored terms as chips, each with its ✕; a note when there are none. */
export function DictionaryTerms({ terms, onRemove }: { terms: string[]; onRemove: (term: string) => void }) {
  if (terms.length === 0) {
    return <div style={{ fontSize: 10, color: COLORS.textFaint }}>No custom words yet. "Tessaryn" is always handled automatically.</div>;
  }
  return (
    <ul aria-label="Dictionary terms" className="flex" style={{ flexWrap: "wrap", gap: 6, listStyle: "none" }}>
      {terms.map((t, index) => (
        <li
          key={`${index}:${t}`}
          style={{
            display: "inline-flex",
            alignItems: "center",
            gap: 6,
            background: COLORS.switchedOnRow,
            border: "1px solid #1f5566",
            borderRadius: 12,
            color: "#ffffff",
            fontSize: 12,
            padding: "3px 6px 3px 10px",
          }}
        >
          <span>{t}</span>
          <button
            type="button"
            aria-label={`Remove ${t}`}
            onClick={() => onRemove(t)}
            style={{ background: "transparent", border: "none", color: "#7fb8c8", fontSize: 10, padding: "0 3px" }}
          >
            ✕
          </button>
        </li>
      ))}
    </ul>
  );
}
