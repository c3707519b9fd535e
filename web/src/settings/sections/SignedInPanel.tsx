import { COLORS, disabledLook } from "../../shared/styles";
import type { ManagedCloudStatus } from "../../types/core";
import { ErrorText } from "../SettingsSection";
import { SwitchRow } from "./SwitchRow";

const WHITE_KNOB = { size: 18, onAt: 20, offAt: 2, onColor: "#ffffff", offColor: "#ffffff" };

export interface SignedInPanelProps {
  status: ManagedCloudStatus;
  pending: boolean;
  error: string | null;
  onToggle: () => void;
  onSignOut: () => void;
}

/** The route switch, the account's address and SIGN OUT. */
export function SignedInPanel({ status, pending, error, onToggle, onSignOut }: SignedInPanelProps) {
  return (
    <div className="flex-col gap-3">
      <SwitchRow
        title="Route polishing through Managed Cloud"
        subtitle={status.enabled ? "On. Modes run through Tessaryn's cloud, no key needed." : "Off. Your own Anthropic key (BYOK) is used."}
        on={status.enabled}
        lit={status.enabled}
        knob={WHITE_KNOB}
        onToggle={onToggle}
      />
      <div className="flex items-center justify-between" style={{ gap: 10, fontSize: 11, color: COLORS.text }}>
        <span style={{ minWidth: 0, overflow: "hidden", textOverflow: "ellipsis" }}>
          Signed in as <span style={{ color: "#ffffff" }}>{status.email}</span>
        </span>
        <button
          type="button"
          disabled={pending}
          onClick={onSignOut}
          style={{
            background: "transparent",
            border: "none",
            color: COLORS.textSoft,
            textDecoration: "underline",
            fontSize: 10,
            letterSpacing: "0.15em",
            ...(pending ? disabledLook : {}),
          }}
        >
          SIGN OUT
        </button>
      </div>
      {error && <ErrorText>{error}</ErrorText>}
    </div>
  );
}
