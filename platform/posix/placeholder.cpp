// The POSIX backend of the platform layer.
