import { COLORS } from "../../shared/styles";
import type { Update } from "../../shell";

/** A newer version with its notes, and INSTALL UPDATE. */
export function UpdateOffer({ offer, onInstall }: { offer: Update; onInstall: () => void }) {
  return (
    <div className="flex-col" style={{ gap: 10, fontSize: 11, color: COLORS.text }}>
      <div>🎉 Tessaryn {offer.version} is available!</div>
      {offer.body && (
        <div
          style={{
            background: "#0a0a0a",
            border: `1px solid ${COLORS.cardBorder}`,
            borderRadius: 6,
            color: COLORS.textSoft,
            fontSize: 11,
            whiteSpace: "pre-wrap",
            maxHeight: 120,
            overflowY: "auto",
            padding: "8px 10px",
            lineHeight: 1.5,
          }}
        >
          {offer.body}
        </div>
      )}
      <div className="flex" style={{ justifyContent: "flex-end" }}>
        <button type="button" className="tsr-button tsr-primary tsr-compact" onClick={onInstall}>
          INSTALL UPDATE
        </button>
      </div>
    </div>
  );
}
