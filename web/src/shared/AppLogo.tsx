import logoUrl from "../../../assets/icons/logo-512.png";

/** The product logo drawn as a block image of size × size pixels. */
export function AppLogo({ size }: { size: number }) {
  return (
    <img
      src={logoUrl}
      alt="Tessaryn"
      width={size}
      height={size}
      draggable={false}
      style={{ display: "block", width: size, height: size }}
    />
  );
}
