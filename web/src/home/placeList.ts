export const LIST_MAX_HEIGHT = 380;
export const LIST_GAP = 6;
const WINDOW_MARGIN = 8;

export interface ListPlacement {
  upward: boolean;
  maxHeight: number;
}

/**
 * Where the open list goes so that all of it is inside the window: below the button when the
 * list fits there, else on the side with more room, never higher than LIST_MAX_HEIGHT. The list
 * scrolls inside itself for the rest.
 */
export function placeList(buttonTop: number, buttonBottom: number, windowHeight: number, listHeight: number): ListPlacement {
  const below = windowHeight - buttonBottom - LIST_GAP - WINDOW_MARGIN;
  const above = buttonTop - LIST_GAP - WINDOW_MARGIN;
  const wanted = Math.min(listHeight, LIST_MAX_HEIGHT);
  const upward = below < wanted && above > below;
  return { upward, maxHeight: Math.max(0, Math.min(LIST_MAX_HEIGHT, upward ? above : below)) };
}
