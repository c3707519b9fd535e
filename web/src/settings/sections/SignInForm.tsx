import type { Dispatch, SetStateAction } from "react";
import { disabledLook } from "../../shared/styles";
import { ErrorText } from "../SettingsSection";

export interface Credentials {
  email: string;
  password: string;
}

export interface SignInFormProps {
  typed: Credentials;
  onType: Dispatch<SetStateAction<Credentials>>;
  pending: boolean;
  error: string | null;
  onSignIn: (email: string, password: string, onSignedIn: () => void) => void;
}

/** E-mail and password; both stay as typed when sign-in fails, the password goes once it succeeds. */
export function SignInForm({ typed, onType, pending, error, onSignIn }: SignInFormProps) {
  const { email, password } = typed;
  const signIn = () => onSignIn(email, password, () => onType((t) => ({ ...t, password: "" })));
  const canSignIn = !pending && email !== "" && password !== "";
  return (
    <div className="flex-col gap-2.5">
      <div className="tsr-prose">
        All 11 modes through Tessaryn's cloud. No Anthropic key needed. Sign in with your Tessaryn account — create one at
        tessaryn.app/managed-cloud.
      </div>
      <input
        type="email"
        className="tsr-input tsr-text-input"
        placeholder="Email"
        autoComplete="email"
        value={email}
        onChange={(event) => onType({ email: event.target.value, password })}
        style={{ width: "100%" }}
      />
      <input
        type="password"
        className="tsr-input tsr-text-input"
        placeholder="Password"
        autoComplete="current-password"
        value={password}
        onChange={(event) => onType({ email, password: event.target.value })}
        onKeyDown={(event) => {
          if (event.key === "Enter") signIn();
        }}
        style={{ width: "100%" }}
      />
      <div>
        <button
          type="button"
          disabled={!canSignIn}
          onClick={signIn}
          className="tsr-button tsr-primary" style={{ padding: "8px 16px", fontSize: 10, ...(canSignIn ? {} : disabledLook) }}
        >
          {pending ? "SIGNING IN…" : "SIGN IN"}
        </button>
      </div>
      {error && <ErrorText>{error}</ErrorText>}
    </div>
  );
}
