// The speech engine library; its sources join this folder.
