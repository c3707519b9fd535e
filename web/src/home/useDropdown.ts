import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { LIST_MAX_HEIGHT, placeList, type ListPlacement } from "./placeList";

/** An open/closed list that closes on a click outside it and keeps inside the window. */
export function useDropdown() {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<ListPlacement>({ upward: false, maxHeight: LIST_MAX_HEIGHT });
  const root = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);

  // Measured before the list is painted, and again when the window changes size.
  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const button = root.current?.getBoundingClientRect();
      if (!button) return;
      setPlacement(placeList(button.top, button.bottom, window.innerHeight, list.current?.scrollHeight ?? LIST_MAX_HEIGHT));
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [open]);

  return { open, setOpen, placement, root, list };
}
