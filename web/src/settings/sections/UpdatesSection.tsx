import { useEffect, useState, type CSSProperties } from "react";
import { COLORS, disabledLook, primaryButton } from "../../shared/styles";
import { check, errorText, relaunch, updatesConfigured, type Update } from "../../shell";
import { UPDATE_SITE_HOST, classifyUpdateError } from "./classifyUpdateError";

type UpdatesState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "uptodate" }
  | { kind: "available"; offer: Update }
  | { kind: "installing" }
  | { kind: "error"; error: string };

const checkButton: CSSProperties = {
  background: "transparent",
  border: `1px solid ${COLORS.inputBorder}`,
  color: COLORS.textStrong,
  borderRadius: 6,
  fontSize: 10,
  fontWeight: 700,
  letterSpacing: "0.15em",
  padding: "7px 10px",
  whiteSpace: "nowrap",
  flexShrink: 0,
};

/** Checks for a newer version on request and installs it. */
export function UpdatesSection() {
  const [state, setState] = useState<UpdatesState>({ kind: "idle" });
  const [configured, setConfigured] = useState(true);

  useEffect(() => {
    let live = true;
    void updatesConfigured().then((answer) => live && setConfigured(answer));
    return () => {
      live = false;
    };
  }, []);

  const runCheck = async () => {
    setState({ kind: "checking" });
    try {
      const offer = await check();
      setState(offer?.available ? { kind: "available", offer } : { kind: "uptodate" });
    } catch (e) {
      setState({ kind: "error", error: errorText(e) });
    }
  };

  const install = async (offer: Update) => {
    setState({ kind: "installing" });
    try {
      await offer.downloadAndInstall();
      await relaunch();
    } catch (e) {
      setState({ kind: "error", error: errorText(e) });
    }
  };

  if (!configured) {
    return (
      <div style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.5 }}>
        Updates are not set up in this build: it was made without the key that checks them. Install a release to get
        updates.
      </div>
    );
  }

  if (state.kind === "available") {
    const { offer } = state;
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
          <button type="button" style={{ ...primaryButton, padding: "8px 14px", fontSize: 10 }} onClick={() => install(offer)}>
            INSTALL UPDATE
          </button>
        </div>
      </div>
    );
  }

  const text = {
    idle: "Click to check for a new version.",
    checking: `Checking ${UPDATE_SITE_HOST}…`,
    uptodate: "✓ You're on the latest version.",
    installing: "Installing… the app will relaunch.",
    error: state.kind === "error" ? classifyUpdateError(state.error) : "",
  }[state.kind];
  const busy = state.kind === "checking" || state.kind === "installing";

  return (
    <div className="flex items-center justify-between" style={{ gap: 12 }}>
      <span style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.5, minWidth: 0 }}>{text}</span>
      <button
        type="button"
        className="tsr-hover-accent"
        disabled={busy}
        onClick={runCheck}
        style={busy ? { ...checkButton, ...disabledLook } : checkButton}
      >
        CHECK FOR UPDATES
      </button>
    </div>
  );
}
