// HTTP destination of the scan-destination list.

//gsoap httpdest schema namespace: urn:kez:httpdest

extern typedef int httpdest__HttpMethodType;

struct httpdest__HttpHeadersType
{
    int __sizeHttpHeader 1;
    char **httpdest__HttpHeader;
};

struct httpdest__HttpDestinationType
{
    xsd__anyURI pwg__DestinationUri 0;
    struct _pwg__RetryInfo *pwg__RetryInfo 0;
    char *pwg__JobOriginatingUserName 0;
    struct xsd__base64Binary *pwg__JobPassword 0;
    char *httpdest__FilenamePrefix 0;
    char *httpdest__FilenameSuffix 0;
    httpdest__HttpMethodType httpdest__HttpMethod 1;
    // The element name begins with a lower-case h, unlike its type.
    struct httpdest__HttpHeadersType *httpdest__httpHeaders 0;
    xsd__boolean *httpdest__CertificateValidation 0;
};
