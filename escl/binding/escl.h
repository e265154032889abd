// The eSCL and PWG vocabularies, in the binding run of the handler library.

#import "pwg.h"
#import "dest.h"
#import "httpdest.h"
#import "scan.h"
#import "scan_capabilities.h"
#import "scan_status.h"
