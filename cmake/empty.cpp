// Placeholder so that a layer without sources yet still forms a library.
// It holds nothing; the layer's glob replaces it as soon as the folder has a source file.
