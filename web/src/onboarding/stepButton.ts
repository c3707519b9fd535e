import { primaryButton } from "../shared/styles";

/** The large button that moves the first run on. */
export const stepButton = { ...primaryButton, fontSize: 12, padding: "13px 24px" };
