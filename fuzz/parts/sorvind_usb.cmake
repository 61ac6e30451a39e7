# Phone replies of the USB code set and the flash image files its downloads read.
if(TARGET sorvind_download)
    vrdn_add_fuzz_harness(sorvind_usb SorvindUsbHarness.cpp sorvind_download)
endif()
