// Shell extension core sources live beside this file.
