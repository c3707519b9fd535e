import { useEffect, useRef, useState, type CSSProperties } from "react";
import { commands } from "../../api/commands";
import { COLORS, disabledLook, primaryButton } from "../../shared/styles";
import { errorText } from "../../shell";
import type { ManagedCloudStatus } from "../../types/core";
import { ErrorText } from "../SettingsSection";
import { Switch, switchRowStyle } from "./Switch";

const inputStyle: CSSProperties = {
  background: COLORS.input,
  border: `1px solid ${COLORS.inputBorder}`,
  borderRadius: 6,
  color: COLORS.accent,
  fontSize: 12,
  padding: "8px 10px",
  width: "100%",
  userSelect: "text",
};

/** The hosted account: sign in or out, and whether rewriting goes through it. */
export function ManagedCloudSection() {
  const [status, setStatus] = useState<ManagedCloudStatus | null>(null);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    commands.getManagedCloudStatus().then(
      (s) => live.current && setStatus(s),
      (e) => live.current && setError(errorText(e)),
    );
    return () => {
      live.current = false;
    };
  }, []);

  // One account request at a time; failures show the core's error text.
  const run = async (work: () => Promise<void>) => {
    busy.current = true;
    setPending(true);
    setError(null);
    try {
      await work();
    } catch (e) {
      if (live.current) setError(errorText(e));
    } finally {
      busy.current = false;
      if (live.current) setPending(false);
    }
  };

  const signIn = () => {
    if (!email || !password || busy.current) return;
    void run(async () => {
      const s = await commands.managedCloudSignIn(email, password);
      if (!live.current) return;
      setStatus(s);
      setPassword("");
    });
  };

  const signOut = () => {
    if (busy.current) return;
    void run(async () => {
      const s = await commands.managedCloudSignOut();
      if (live.current) setStatus(s);
    });
  };

  const toggleRoute = async () => {
    if (!status || busy.current) return;
    const next = !status.enabled;
    try {
      await commands.setUseManagedCloud(next);
      if (live.current) setStatus((s) => (s ? { ...s, enabled: next } : s));
    } catch (e) {
      if (live.current) setError(errorText(e));
    }
  };

  if (!status) {
    return (
      <div className="flex-col" style={{ gap: 8 }}>
        <div style={{ fontSize: 12, color: COLORS.textStrong }}>Loading…</div>
        {error && <ErrorText>{error}</ErrorText>}
      </div>
    );
  }

  if (status.signed_in) {
    return (
      <div className="flex-col" style={{ gap: 12 }}>
        <div style={switchRowStyle(status.enabled)}>
          <div className="flex-col" style={{ gap: 3 }}>
            <span style={{ color: "#ffffff", fontSize: 12, fontWeight: 700 }}>Route polishing through Managed Cloud</span>
            <span style={{ color: status.enabled ? COLORS.textStrong : COLORS.textSoft, fontSize: 10 }}>
              {status.enabled ? "On. Modes run through Tessaryn's cloud, no key needed." : "Off. Your own Anthropic key (BYOK) is used."}
            </span>
          </div>
          <Switch
            label="Route polishing through Managed Cloud"
            on={status.enabled}
            lit={status.enabled}
            knob={{ size: 18, onAt: 20, offAt: 2, onColor: "#ffffff", offColor: "#ffffff" }}
            onToggle={toggleRoute}
          />
        </div>
        <div className="flex items-center justify-between" style={{ gap: 10, fontSize: 11, color: COLORS.text }}>
          <span style={{ minWidth: 0, overflow: "hidden", textOverflow: "ellipsis" }}>
            Signed in as <span style={{ color: "#ffffff" }}>{status.email}</span>
          </span>
          <button
            type="button"
            disabled={pending}
            onClick={signOut}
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

  const canSignIn = !pending && email !== "" && password !== "";
  return (
    <div className="flex-col" style={{ gap: 10 }}>
      <div style={{ fontSize: 11, color: COLORS.text, lineHeight: 1.6 }}>
        All 11 modes through Tessaryn's cloud. No Anthropic key needed. Sign in with your Tessaryn account — create one
        at tessaryn.app/managed-cloud.
      </div>
      <input
        type="email"
        className="tsr-input"
        placeholder="Email"
        autoComplete="email"
        value={email}
        onChange={(event) => setEmail(event.target.value)}
        style={inputStyle}
      />
      <input
        type="password"
        className="tsr-input"
        placeholder="Password"
        autoComplete="current-password"
        value={password}
        onChange={(event) => setPassword(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") signIn();
        }}
        style={inputStyle}
      />
      <div>
        <button
          type="button"
          disabled={!canSignIn}
          onClick={signIn}
          style={{ ...primaryButton, padding: "8px 16px", fontSize: 10, ...(canSignIn ? {} : disabledLook) }}
        >
          {pending ? "SIGNING IN…" : "SIGN IN"}
        </button>
      </div>
      {error && <ErrorText>{error}</ErrorText>}
    </div>
  );
}
