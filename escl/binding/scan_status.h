// eSCL scanner status with its job list.

typedef char *scan__AdfStateType;

struct scan__ScanJobInfoType
{
    char *pwg__JobUri 1;
    struct _pwg__JobUuid *pwg__JobUuid 1;
    xsd__nonNegativeInteger scan__Age 1;
    int pwg__ImagesCompleted 1;
    struct _pwg__ImagesToTransfer *pwg__ImagesToTransfer 0;
    xsd__nonNegativeInteger scan__TransferRetryCount 0;
    xsd__nonNegativeInteger scan__TotalRetryCount 0;
    pwg__JobStateWKV pwg__JobState 1;
    struct _pwg__JobStateReasons *pwg__JobStateReasons 0;
};

struct _scan__ScannerStatusType_Jobs
{
    int __sizeJobInfo 1;
    struct scan__ScanJobInfoType *scan__JobInfo;
};

struct scan__ScannerStatusType
{
    char *pwg__Version 1;
    pwg__ObjectStateWKV pwg__State 1;
    struct _pwg__StateReasons *pwg__StateReasons 0;
    scan__AdfStateType scan__AdfState 0;
    struct _scan__ScannerStatusType_Jobs *scan__Jobs 0;
};
