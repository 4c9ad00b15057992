// ZELCore sources live beside this file.
