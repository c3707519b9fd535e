import { useState } from "react";
import { COLORS } from "../../shared/styles";
import { ErrorText } from "../SettingsSection";
import { SignInForm, type Credentials } from "./SignInForm";
import { SignedInPanel } from "./SignedInPanel";
import { useManagedCloud } from "./useManagedCloud";

/** The hosted account: sign in or out, and whether rewriting goes through it. */
export function ManagedCloudSection() {
  const cloud = useManagedCloud();
  // Kept here so that signing out shows the form with the e-mail typed before.
  const [typed, setTyped] = useState<Credentials>({ email: "", password: "" });
  const { status, error } = cloud;

  if (!status) {
    return (
      <div className="flex-col gap-2">
        <div style={{ fontSize: 12, color: COLORS.textStrong }}>Loading…</div>
        {error && <ErrorText>{error}</ErrorText>}
      </div>
    );
  }
  if (status.signed_in) {
    return <SignedInPanel status={status} pending={cloud.pending} error={error} onToggle={cloud.toggleRoute} onSignOut={cloud.signOut} />;
  }
  return <SignInForm typed={typed} onType={setTyped} pending={cloud.pending} error={error} onSignIn={cloud.signIn} />;
}
