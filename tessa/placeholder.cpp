// Tessa sources live beside this file.
