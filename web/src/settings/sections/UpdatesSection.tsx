import { COLORS, disabledLook } from "../../shared/styles";
import { UPDATE_SITE_HOST, classifyUpdateError } from "./classifyUpdateError";
import { UpdateOffer } from "./UpdateOffer";
import { useUpdates, type UpdatesState } from "./useUpdates";

const checkButton = {
  border: `1px solid ${COLORS.inputBorder}`,
  color: COLORS.textStrong,
  padding: "7px 10px",
  whiteSpace: "nowrap",
  flexShrink: 0,
} as const;

function stateText(state: UpdatesState): string {
  return {
    idle: "Click to check for a new version.",
    checking: `Checking ${UPDATE_SITE_HOST}…`,
    uptodate: "✓ You're on the latest version.",
    available: "",
    installing: "Installing… the app will relaunch.",
    error: state.kind === "error" ? classifyUpdateError(state.error) : "",
  }[state.kind];
}

/** Checks for a newer version on request and installs it. */
export function UpdatesSection() {
  const { state, configured, runCheck, install } = useUpdates();

  if (!configured) {
    return (
      <div style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.5 }}>
        Updates are not set up in this build: it was made without the key that checks them. Install a release to get
        updates.
      </div>
    );
  }
  if (state.kind === "available") return <UpdateOffer offer={state.offer} onInstall={() => install(state.offer)} />;

  const busy = state.kind === "checking" || state.kind === "installing";
  return (
    <div className="flex items-center justify-between gap-3">
      <span style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.5, minWidth: 0 }}>{stateText(state)}</span>
      <button
        type="button"
        className="tsr-hover-accent tsr-small-button"
        disabled={busy}
        onClick={runCheck}
        style={busy ? { ...checkButton, ...disabledLook } : checkButton}
      >
        CHECK FOR UPDATES
      </button>
    </div>
  );
}
