import { useEffect, useState, type CSSProperties } from "react";
import { commands } from "../api/commands";
import type { InstallLocationStatus } from "../types/core";
import { describeInstallPlace } from "./describeInstallPlace";
import { useStillMounted } from "../shared/useStillMounted";

const selectable: CSSProperties = { userSelect: "text", WebkitUserSelect: "text" };

const amberButton: CSSProperties = {
  background: "rgba(251, 191, 36, 0.12)",
  border: "1px solid rgba(251, 191, 36, 0.45)",
  color: "#fde68a",
  padding: "6px 10px",
};

function InstallSteps() {
  return (
    <ol style={{ fontSize: 11, color: "#fde68a", lineHeight: 1.5, paddingLeft: 18 }}>
      <li>Quit Tessaryn (tray menu → Quit Tessaryn).</li>
      <li>
        In a terminal, in Tessaryn's source folder, run <b style={selectable}>scripts/install</b>.
      </li>
      <li>It puts the program in your home folder's Applications/Tessaryn and adds it to your app menu.</li>
      <li>Start Tessaryn from the app menu. The banner will go away.</li>
    </ol>
  );
}

// Without a file manager to open the folder, the path is shown to copy instead.
function PathToCopy({ path }: { path: string }) {
  return (
    <div style={{ fontSize: 11, color: "#fde68a", lineHeight: 1.5 }}>
      No file manager opened. The program is at{" "}
      <span data-testid="install-path" style={{ ...selectable, wordBreak: "break-all", color: "#fef3c7" }}>
        {path}
      </span>
    </div>
  );
}

/** A warning strip when the program does not run from the folder the install command puts it in. */
export function InstallLocationBanner() {
  const [status, setStatus] = useState<InstallLocationStatus | null>(null);
  const [showSteps, setShowSteps] = useState(false);
  const [noFileManager, setNoFileManager] = useState(false);

  const mounted = useStillMounted();

  useEffect(() => {
    commands.getInstallLocationStatus().then(
      (answer) => mounted() && setStatus(answer),
      () => {},
    );
  }, [mounted]);

  if (!status || status.properly_installed) return null;
  const place = describeInstallPlace(status.current_path);

  return (
    <div style={{ padding: "10px 12px 0", width: "100%" }}>
      <div
        role="alert"
        style={{
          background: "rgba(251, 191, 36, 0.08)",
          border: "1px solid rgba(251, 191, 36, 0.45)",
          borderRadius: 8,
          color: "#fde68a",
          padding: "10px 12px",
          display: "flex",
          gap: 10,
        }}
      >
        <span style={{ fontSize: 16, lineHeight: "18px" }}>⚠️</span>
        <div className="flex-col" style={{ gap: 6, flex: 1, minWidth: 0 }}>
          <div style={{ fontSize: 12, fontWeight: 700, color: "#fef3c7" }}>
            Tessaryn is running from {place}, not its install folder.
          </div>
          <div style={{ fontSize: 11, color: "#fcd34d", lineHeight: 1.5 }}>
            Automatic updates won't work from here. Install it with one command to keep getting fixes and features.
          </div>
          {showSteps && <InstallSteps />}
          {noFileManager && <PathToCopy path={status.current_path} />}
          <div className="flex" style={{ gap: 8, marginTop: 2 }}>
            <button
              type="button"
              className="tsr-small-button"
              style={amberButton}
              onClick={() => commands.revealInstallFolder().then(() => setNoFileManager(false), () => setNoFileManager(true))}
            >
              SHOW IN FILES
            </button>
            <button type="button" className="tsr-small-button" style={amberButton} onClick={() => setShowSteps((shown) => !shown)}>
              {showSteps ? "HIDE STEPS" : "HOW TO FIX"}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
