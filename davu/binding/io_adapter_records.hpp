// The records of io:HardwareConfig and io:Adapter, whose serializers are our own
// (davu/io_binding.cpp); the binding knows them as io__HardwareConfig and io__Adapter.
#pragma once

struct map__ResourceNode;
struct io__WifiNetwork;

// The adapter's hardware state; every member optional (null when absent). Codes: dd__OnOff,
// dd__Boolean, dd__NetworkStatus, dd__PortConfiguration.
struct kez_io_HardwareConfig {
    int *dd__Power;
    int *dd__AdminDisabled;
    char *dd__Name;
    char *dd__DeviceConnectivityPortType;
    char *dd__MacAddress;
    struct io__WifiNetwork *io__WifiNetwork_;
    int *dd__NetworkStatus;
    int *dd__SpeedDuplexNegotiationMode;
    int *dd__IsConnected;
    int *io__IsCurrentRequestInterface;
};

// One adapter: its resource node (optional) and its hardware state (written empty when null).
struct kez_io_Adapter {
    struct map__ResourceNode *map__ResourceNode_;
    struct kez_io_HardwareConfig *io__HardwareConfig_;
};
