// The plugin's factory and metadata: KIO's thumbnail worker finds it in
// kf5/thumbcreator and reads the MIME types it serves from the JSON.

#include "zel_thumbnail_creator.h"

#include <KPluginFactory>

K_PLUGIN_CLASS_WITH_JSON(ZELDesktop::ZelThumbnailCreator, "zelthumbnail.json")

#include "plugin.moc"
