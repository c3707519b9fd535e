import { useEffect, useState } from "react";
import { getVersion } from "../shell";
import { useStillMounted } from "./useStillMounted";

/** The program's version, "" until (or unless) the shell tells it. */
export function useVersion(): string {
  const [version, setVersion] = useState("");
  const mounted = useStillMounted();
  useEffect(() => {
    getVersion().then(
      (v) => mounted() && setVersion(v),
      () => {},
    );
  }, [mounted]);
  return version;
}
