// ZELToolkit sources live beside this file.
