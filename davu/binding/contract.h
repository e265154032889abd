// Optional forms the library's interface names although no document of the binding holds them:
// this record holds each as an optional member, so that the generator emits them. It is never
// written or read; the contract check (davu/binding_contract.cpp) takes their addresses.

//gsoap kez schema namespace: urn:kez:contract

struct kez__OptionalForms
{
    dd__DigitalStorageTypeEnum *storage 0;
    dd__NetworkStatus *network_status 0;
    io__HardwareConfig *hardware 0;
};
