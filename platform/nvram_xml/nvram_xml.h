/* libnvram_xml: converts the 288-byte NVRAM image to an XML document and back.
 * The document is <NVRAM size="288"><Data>...</Data></NVRAM>, Data holding two hexadecimal
 * digits per byte. */
#ifndef KEZ_NVRAM_XML_H
#define KEZ_NVRAM_XML_H

#ifdef __cplusplus
extern "C" {
#endif

#define NVRAM_XML_IMAGE_SIZE 288

/* Parses the XML text into image (288 bytes); 0, or -1 when the text is not such a document. */
int wrapper_xml2nvramformat(const char *xml, unsigned char *image);
/* Writes the image (288 bytes) as the XML document to path; 0 or -1. */
int wrapper_nvram2xmlformat(const unsigned char *image, const char *path);

#ifdef __cplusplus
}
#endif

#endif
