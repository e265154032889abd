// Code tables of the dictionary enumerations (prefix dd): texts in code order, exactly as the
// documents spell them (case, blanks and oddities such as "geniuneZQUnsupported" included).
#include "binding_codes.hpp"


// ---- general and network -------------------------------------------------------------------------
KEZ_BINDING_CODES(dd__EnableDisable, "enabled", "disabled")
KEZ_BINDING_CODES(dd__EnableDisableRemove, "enabled", "disabled", "removed")
KEZ_BINDING_CODES(dd__OnOff, "on", "off")
KEZ_BINDING_CODES(dd__AccessOption, "readWrite", "readOnly")
KEZ_BINDING_CODES(dd__ActionType, "allow", "drop", "ipsec_required")
KEZ_BINDING_CODES(dd__CommunityNameConfig, "publicAllowed", "publicNotAllowed")
KEZ_BINDING_CODES(dd__ConfigMethod,
    "notConfigured", "default", "bootP", "DHCPv4", "DHCPv6", "manual", "auto", "autoIP")
KEZ_BINDING_CODES(dd__DNSSDPrintService, "IPP", "IPPS", "LPD", "P9100")
KEZ_BINDING_CODES(dd__EncryptionMethods, "AES_128", "AES_192", "AES_256", "DES", "none", "RC4", "triple_DES")
KEZ_BINDING_CODES(dd__EncryptionStrength, "high", "low", "medium")
KEZ_BINDING_CODES(dd__IPVersionSupport, "ipv4", "ipv6")
KEZ_BINDING_CODES(dd__LinkNegotiation, "auto", "manual")
KEZ_BINDING_CODES(dd__NetworkStatus,
    "badConfiguration", "cableDisconnected", "disabled", "duplicateIPAddress", "init", "initNotStarted",
    "ready")
KEZ_BINDING_CODES(dd__PasswordEncoding, "plaintext", "base64Binary", "hexBinary")
KEZ_BINDING_CODES(dd__PortConfiguration,
    "AUTO", "10TX_HALF", "10TX_FULL", "100TX_HALF", "100TX_FULL", "1000TX_HALF", "1000TX_FULL", "S100",
    "S200", "S400", "S800", "S1600")
KEZ_BINDING_CODES(dd__Privacy, "anonymous", "default")
KEZ_BINDING_CODES(dd__Severity, "Fatal", "Error", "StrictWarning", "Warning", "Info", "Debug")

// ---- product configuration and power -------------------------------------------------------------
KEZ_BINDING_CODES(dd__AudioVolume, "loud", "medium", "off", "soft")
KEZ_BINDING_CODES(dd__AutoOffTime,
    "never", "1_minute", "5_minutes", "10_minutes", "15_minutes", "20_minutes", "30_minutes", "1hour",
    "2hours", "3hours", "4hours", "5hours", "6hours", "7hours", "8hours", "9hours", "10hours", "11hours",
    "12hours", "13hours", "14hours", "15hours", "16hours", "17hours", "18hours", "19hours", "20hours",
    "21hours", "22hours", "23hours", "24hours")
KEZ_BINDING_CODES(dd__AutoOnEvent,
    "controlPanelTouch", "ethernetJob", "faxActivity", "memoryDeviceInserted", "paperInADF", "usbJob",
    "wirelessJob")
KEZ_BINDING_CODES(dd__BoardTypeEnums,
    "markingEngineControl", "scanControl", "scanSystemControl", "systemControl")
KEZ_BINDING_CODES(dd__ControlPanelAccess,
    "mostlyOpen", "mostlyRestricted", "open", "restricted", "storedJobsOnly")
KEZ_BINDING_CODES(dd__DateFormat, "DDMMMYYYY", "MMMDDYYYY", "YYYYMMMDD")
KEZ_BINDING_CODES(dd__DaysOfWeek,
    "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday")
KEZ_BINDING_CODES(dd__DigitalStorageTypeEnum,
    "compactFlash", "DIMM", "SIMM", "harddisk", "cd", "dvd", "flash", "floppy", "MemoryStick",
    "microSecureDigital", "ram", "ramdisk", "ramrom", "rom", "secureDigital", "smartMedia", "unknown",
    "usbkey", "usbkey2")
KEZ_BINDING_CODES(dd__DisplayType, "CGD", "LED", "LEDIcon", "lined", "MGD", "monoLCD")
KEZ_BINDING_CODES(dd__DisplayUnit, "metric", "imperial")
KEZ_BINDING_CODES(dd__DuplexUnit, "Installed", "NotInstalled")
KEZ_BINDING_CODES(dd__EnergyUsageMode, "fasterFirstPage", "saveEnergy", "saveMoreEnergy", "saveMostEnergy")
KEZ_BINDING_CODES(dd__EngineCalibrationTimer,
    "never", "12hours", "24hours", "48hours", "96hours", "128hours", "168hours")
KEZ_BINDING_CODES(dd__FactoryDefaultToReset, "all", "network")
KEZ_BINDING_CODES(dd__Fax, "Yes", "No")
KEZ_BINDING_CODES(dd__LanguageSource, "browser", "device", "user")
KEZ_BINDING_CODES(dd__MeasurementSource, "system", "elabel", "quillet", "other-chip", "unknown")
KEZ_BINDING_CODES(dd__OobePhase,
    "acquiringEmailAddress", "alignmentFailed", "alignmentInProgress", "alignmentSucceeded",
    "cloudRegistrationStarted", "connectionSetupDone", "countrySelectionDone", "enableWebServices",
    "fetchPrintInfo", "installDuplexer", "installSWMessage", "languageSelectionDone", "primingInProgress",
    "printingInfoPage", "setCountryRegion", "setLanguage", "setupComplete", "setupNotStarted", "setupStarted",
    "startAlign", "wirelessSetup", "wirelessSetupSkipped", "wirelessSetupSucceeded")
KEZ_BINDING_CODES(dd__OperationStatus,
    "OperationInProgress", "OperationInvalidValue", "OperationUnexpectedError", "OperationCompleted")
KEZ_BINDING_CODES(dd__PasswordStatus, "set", "notSet")
KEZ_BINDING_CODES(dd__PowerOnCalibration,
    "always", "never", "5minutes", "15minutes", "30minutes", "60minutes")
KEZ_BINDING_CODES(dd__ProductDerivativeFlavorStatus, "invalid", "unknown", "valid")
KEZ_BINDING_CODES(dd__ShowIPAddress, "auto", "off")
KEZ_BINDING_CODES(dd__TimeFormat, "HR12", "HR24")

// ---- time and events -----------------------------------------------------------------------------
KEZ_BINDING_CODES(dd__TimeUnits, "hours", "minutes", "seconds")
KEZ_BINDING_CODES(dd__MonthOfYear,
    "january", "february", "march", "april", "may", "june", "july", "august", "september", "october",
    "november", "december")
KEZ_BINDING_CODES(dd__UnqualifiedCategory,
    "AlertTableChanged", "ConsumableEvent", "DeviceCapabilitiesChanged", "JobEvent", "OOBEStatusChanged",
    "PoweringDownEvent", "PowerUpEvent", "ScanEvent", "CopyEvent", "FaxEvent", "FileSystemEvent",
    "StatusEvent")
KEZ_BINDING_CODES(dd__Category,
    "Application:Entitlement", "Application:Installation", "Application:Supply",
    "Application:Supply:HighUsage", "Application:Support", "Application:Timed", "Device",
    "Device:AlertTableChanged", "Device:Consumable", "Device:Consumable:Cartridge", "Device:Maintenance",
    "Device:Consumable:MaintenanceCartridge", "Device:Consumable:PrintHead", "Device:Consumable:Wiper",
    "Device:DeviceCapabilitiesChanged", "Device:EmailButtonEvent", "Device:MediaPath", "Device:PowerUpEvent",
    "Device:ScanButtonEvent", "DigitalSend", "Job", "Job:JobEvent", "Service", "SOE")
KEZ_BINDING_CODES(dd__TimeZoneName,
    "(GMT) Casablanca", "(GMT) Coordinated Universal Time",
    "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", "(GMT) Monrovia, Reykjavik",
    "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
    "(GMT+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague",
    "(GMT+01:00) Brussels, Copenhagen, Madrid, Paris", "(GMT+01:00) Sarajevo, Skopje, Warsaw, Zagreb",
    "(GMT+01:00) West Central Africa", "(GMT+01:00) Windhoek", "(GMT+02:00) Amman",
    "(GMT+02:00) Athens, Bucharest", "(GMT+02:00) Athens, Bucharest, Istanbul", "(GMT+02:00) Beirut",
    "(GMT+02:00) Cairo", "(GMT+02:00) Chisinau", "(GMT+02:00) Damascus", "(GMT+02:00) E. Europe",
    "(GMT+02:00) Harare, Pretoria", "(GMT+02:00) Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius",
    "(GMT+02:00) Jerusalem", "(GMT+02:00) Kaliningrad", "(GMT+02:00) Minsk", "(GMT+02:00) Nicosia",
    "(GMT+02:00) Tripoli", "(GMT+02:00) Windhoek", "(GMT+03:00) Baghdad", "(GMT+03:00) Istanbul",
    "(GMT+03:00) Kaliningrad, Minsk", "(GMT+03:00) Kuwait, Riyadh", "(GMT+03:00) Minsk",
    "(GMT+03:00) Moscow, St. Petersburg, Volgograd", "(GMT+03:00) Nairobi", "(GMT+03:00) Tbilisi",
    "(GMT+03:30) Tehran", "(GMT+04:00) Abu Dhabi, Muscat", "(GMT+04:00) Baku",
    "(GMT+04:00) Caucasus Standard Time", "(GMT+04:00) Izhevsk, Samara (RTZ 3)",
    "(GMT+04:00) Moscow, St. Petersburg, Volgograd", "(GMT+04:00) Port Louis", "(GMT+04:00) Tbilisi",
    "(GMT+04:00) Yerevan", "(GMT+04:30) Kabul", "(GMT+05:00) Ekaterinburg", "(GMT+05:00) Islamabad, Karachi",
    "(GMT+05:00) Tashkent", "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi",
    "(GMT+05:30) Sri Jayawardenepura", "(GMT+05:45) Kathmandu", "(GMT+06:00) Almaty, Novosibirsk",
    "(GMT+06:00) Astana", "(GMT+06:00) Astana, Dhaka", "(GMT+06:00) Dhaka", "(GMT+06:00) Ekaterinburg",
    "(GMT+06:00) Novosibirsk (RTZ 5)", "(GMT+06:30) Yangon (Rangoon)", "(GMT+07:00) Bangkok, Hanoi, Jakarta",
    "(GMT+07:00) Krasnoyarsk", "(GMT+07:00) Novosibirsk", "(GMT+08:00) Beijing, Chongqing, Hong Kong, Urumqi",
    "(GMT+08:00) Irkutsk", "(GMT+08:00) Irkutsk, Ulaan Bataar", "(GMT+08:00) Krasnoyarsk",
    "(GMT+08:00) Kuala Lumpur, Singapore", "(GMT+08:00) Perth", "(GMT+08:00) Taipei",
    "(GMT+08:00) Ulaanbaatar", "(GMT+09:00) Irkutsk", "(GMT+09:00) Osaka, Sapporo, Tokyo",
    "(GMT+09:00) Seoul", "(GMT+09:00) Yakutsk", "(GMT+09:30) Adelaide", "(GMT+09:30) Darwin",
    "(GMT+10:00) Brisbane", "(GMT+10:00) Canberra, Melbourne, Sydney", "(GMT+10:00) Guam, Port Moresby",
    "(GMT+10:00) Hobart", "(GMT+10:00) Magadan", "(GMT+10:00) Vladivostok", "(GMT+10:00) Yakutsk",
    "(GMT+11:00) Magadan, Solomon Is., New Caledonia", "(GMT+11:00) Chokurdakh (RTZ 10)",
    "(GMT+11:00) Magadan", "(GMT+11:00) New Caledonia, Solomon Is.", "(GMT+11:00) Vladivostok",
    "(GMT+12:00) Anadyr, Petropavlovsk-Kamchatsky (RTZ 11)", "(GMT+12:00) Auckland, Wellington",
    "(GMT+12:00) Coordinated Universal Time +12", "(GMT+12:00) Fiji, Kamchatka, Marshall Is.",
    "(GMT+12:00) Magadan", "(GMT+13:00) Nuku'alofa", "(GMT+13:00) Samoa", "(GMT+14:00) Kiritimati Island",
    "(GMT-01:00) Azores", "(GMT-01:00) Cape Verde Is.", "(GMT-02:00) Mid-Atlantic", "(GMT-03:00) Brasilia",
    "(GMT-03:00) Buenos Aires", "(GMT-03:00) Cayenne, Fortaleza", "(GMT-03:00) Georgetown",
    "(GMT-03:00) Greenland", "(GMT-03:00) Montevideo", "(GMT-03:00) Salvador", "(GMT-03:00) Santiago",
    "(GMT-03:30) Newfoundland", "(GMT-04:00) Asuncion", "(GMT-04:00) Atlantic Time (Canada)",
    "(GMT-04:00) Caracas", "(GMT-04:00) Cuiaba", "(GMT-04:00) La Paz", "(GMT-04:00) Manaus",
    "(GMT-04:00) Santiago", "(GMT-04:30) Caracas", "(GMT-05:00) Bogota, Lima, Quito, Rio Branco",
    "(GMT-05:00) Chetumal", "(GMT-05:00) Eastern Time (US & Canada)", "(GMT-05:00) Indiana (East)",
    "(GMT-06:00) Central America", "(GMT-06:00) Central Time (US & Canada)",
    "(GMT-06:00) Guadalajara, Mexico City, Monterrey - New",
    "(GMT-06:00) Guadalajara, Mexico City, Monterrey - Old", "(GMT-06:00) Saskatchewan",
    "(GMT-07:00) Arizona", "(GMT-07:00) Chihuahua, La Paz, Mazatlan - New",
    "(GMT-07:00) Chihuahua, La Paz, Mazatlan - Old", "(GMT-07:00) Mountain Time (US & Canada)",
    "(GMT-08:00) Pacific Time (US & Canada)", "(GMT-08:00) Tijuana, Baja California", "(GMT-09:00) Alaska",
    "(GMT-10:00) Hawaii", "(GMT-11:00) Coordinated Universal Time -11", "(GMT-11:00) Midway Island, Samoa",
    "(GMT-12:00) International Date Line West")

// ---- status and usage ----------------------------------------------------------------------------
KEZ_BINDING_CODES(dd__ApproximatePagesRemainingSymbol, "dashDash", "greaterThan", "lessThan", "questionMark")
KEZ_BINDING_CODES(dd__ButtonPressOptions,
    "autoCorrectButtonPress", "editPhotoButtonPress", "featureCreateOptionPress", "featurePrintOptionPress",
    "featureSaveOptionPress", "featureSecurePrintOptionPress", "featureViewOptionPress",
    "frontPanelCancelPress", "printAllButtonPress", "quickFormsButtonPress", "re-printButtonPress",
    "red-eyeRemovalButtonPress", "startScanButtonPress")
KEZ_BINDING_CODES(dd__CalibrationStatus,
    "canceled", "completed", "failed", "held", "notDone", "obsoleted", "pending", "processing")
KEZ_BINDING_CODES(dd__ColorCategory, "accentColor", "fullColor")
KEZ_BINDING_CODES(dd__ConsumableTypeEnum,
    "adfMaintKit", "adfPickupRoller", "adfRollerMaintenance", "adfSeparationReverseRoller", "cleaner",
    "developer", "fuser", "imageCleaningKit", "imageDrum", "imageFuserKit", "imageRollerKit",
    "imageTransferKit", "ink", "inkCartridge", "inkCollectionUnit", "inkRibbon", "inkTank", "introInkSupply",
    "introInkCartridge", "introPrinthead", "labelCartridge", "largeCapacityInkAccessory",
    "maintenanceCartridge", "maintenanceKit", "paperTransferBelt", "preventiveMaintenanceKit", "printhead",
    "stapleCartridge", "toner", "tonerCartridge", "tonerCollectionUnit", "trayRoller", "rechargeableToner")
KEZ_BINDING_CODES(dd__CoverageCategory, "CoverageCategory1", "CoverageCategory2", "CoverageCategory3")
KEZ_BINDING_CODES(dd__CoverageType, "greaterThanThirtyPercentCoverage", "lessThanThirtyPercentCoverage")
KEZ_BINDING_CODES(dd__DataPathID, "googleCloud", "googleLocal", "otherDataPath")
KEZ_BINDING_CODES(dd__ImageType,
    "any", "Images", "logo", "photo", "photoLandscape", "photoPortrait", "text", "TextOrDrawings",
    "Undefined", "vector")
KEZ_BINDING_CODES(dd__InputBin,
    "ADF", "CdTray", "EnvFeed", "External", "Flatbed", "ManualFeed", "MultiPurpose_Tray", "Other",
    "PhotoTray", "PrinterSelect", "RearManualFeed", "RearTray", "Roll1", "Roll2", "Roll3", "Roll4", "Roll5",
    "Roll6", "TopFeedTray", "Tray1", "Tray2", "Tray3", "Tray4", "Tray5", "Tray6", "Tray7", "Tray8", "Tray9",
    "Tray10", "Tray11", "Tray12", "Tray13", "Tray14", "Tray15", "All")
KEZ_BINDING_CODES(dd__JobDuration,
    "fiveToThirtyMinutes", "lessthanTwoMinutes", "oneToThreeDays", "oneToSixHours", "oneToThreeMonths",
    "sevenDaysToOneMonth", "sixHoursToOneDay", "thirtyToSixtyMinutes", "threeToSevenDays", "twoToFiveMinutes")
KEZ_BINDING_CODES(dd__MarkingAgentCountType,
    "ZQDropsCount", "LDWDropsCount", "LDWServiceDropsCount", "nonZQDropsCount", "OOISensorFiredDropsCount",
    "serviceDropsCount")
KEZ_BINDING_CODES(dd__OperatingSystems,
    "Android", "Chrome", "iOS", "Linux", "OSX", "Other", "Unix", "Windows", "WindowsXP", "WindowsVista",
    "Windows2000", "Windows7", "Windows8", "Windows10")
KEZ_BINDING_CODES(dd__PagesPerJob,
    "greaterThanTen", "greaterThanThirtyfive", "elevenToTwenty", "one", "oneToTen", "sixToTen", "threeToFive",
    "twentyOneToThirty", "twentyOneToThirtyFive", "two")
KEZ_BINDING_CODES(dd__PenStallValueLocation, "zero", "one", "two", "three")
KEZ_BINDING_CODES(dd__PhotoCardType,
    "4x6Impressions", "4x6MetricEquivalentImpressions", "5x7Impressions", "5x7MetricEquivalentImpressions",
    "8x10Or8.5x11orA4Impressions", "8x10Or8.5x11orA4MetricEquivalentImpressions", "albumImpressions",
    "clipArtImpressions", "3UpLayoutImpressions", "designImpressions", "frameImpressions")
KEZ_BINDING_CODES(dd__TrayType, "photo", "CD", "hagaki", "specialtyMedia", "envelope", "genericMedia", "roll")
KEZ_BINDING_CODES(dd__ConsumableState,
    "antiTheftEnabledSupply", "consumableForAnotherPrinter", "counterfeitBlack", "counterfeitColor",
    "defectiveMemory", "degrading", "empty", "expired", "failed", "fair", "faulty", "genuineZQ",
    "geniuneZQUnsupported", "improperOrientationInTray", "incompatibleConsumable", "incorrectConsumable",
    "incorrectFillLevel", "incorrectRegion", "inkLowToStartUp", "inserted", "invalidStatus", "inWrongSlot",
    "leaking", "low", "mediaPrompt", "midJobReserveMode", "misinstalled", "missing", "missingMemory",
    "nearAltered", "nearExpired", "newGenuineZQ", "nonZQ", "ok", "pendingRemove", "pendingReplace",
    "pendingReseat", "refilled", "refilledBlack", "refilledColor", "reserveMode", "safeMode", "safeStopMode",
    "sehoAtInsertion", "shaidElectricalFailure", "shaidFailure", "sharedAddressError",
    "subscriptionConsumableNeedsEnrollment", "subscriptionConsumableTemporaryUsageAllowed",
    "supplyUpgradeSuccess", "supplyUpgradeFailed", "trialConsumableRejected", "unauthorized", "unknown",
    "unsupported", "upgradableSupply", "veryLow", "used", "wornOut")

// ---- scan and send -------------------------------------------------------------------------------
KEZ_BINDING_CODES(dd__DSAttachmentSize, "small", "standard", "large")
KEZ_BINDING_CODES(dd__DSColorPreference, "autoDetect", "color", "grayscale", "monochrome")
KEZ_BINDING_CODES(dd__DSImageResolution, "75dpi", "150dpi", "200dpi", "300dpi", "400dpi", "600dpi")
KEZ_BINDING_CODES(dd__FTPTransferMode, "passive", "active")
KEZ_BINDING_CODES(dd__ImageEdgeBinding, "longEdge", "shortEdge")
KEZ_BINDING_CODES(dd__ImageFileEnums,
    "bmp", "fna", "gif", "zqs", "jpeg", "mtiff", "qelmetadata", "qelmetadatav2", "pdf", "pdfa", "png", "swf",
    "tiff", "xmlmetadata", "xps")
KEZ_BINDING_CODES(dd__MetadataFormatType, "zqs", "xml")
KEZ_BINDING_CODES(dd__NotificationConditions,
    "allErrors", "allReceiveJobs", "allSendJobs", "always", "never", "receiveErrorsOnly", "sendErrorsOnly")
KEZ_BINDING_CODES(dd__NotificationMode, "email", "print")
KEZ_BINDING_CODES(dd__Plex, "Simplex", "Duplex", "manualDuplex")
KEZ_BINDING_CODES(dd__ScanMode, "AutoDetect", "Glossy", "Mixed", "Photo", "Text")
KEZ_BINDING_CODES(dd__TiffCompression, "Auto", "G3", "G4", "Lzw", "Tiff6", "TiffPost6")
