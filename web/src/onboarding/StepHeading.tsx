import type { ReactNode } from "react";

/** A step's title and the sentence under it. */
export function StepHeading({ title, children }: { title: string; children: ReactNode }) {
  return (
    <>
      <h1 className="tsr-step-title">{title}</h1>
      <p className="tsr-step-intro">{children}</p>
    </>
  );
}
