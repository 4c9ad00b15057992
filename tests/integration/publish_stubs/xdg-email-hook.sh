#!/bin/sh
# Debian's xdg-email hands the mailto URI it built to this hook, which
# records it instead of starting a mail client.
printf '%s\n' "$1" >> "$ZEL_MAIL_LOG"
