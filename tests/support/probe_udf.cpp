// A server module of one function, loaded by the embedded engine in tests.
//   DECLARE EXTERNAL FUNCTION ERP_PROBE INTEGER
//     RETURNS INTEGER BY VALUE ENTRY_POINT 'erp_probe' MODULE_NAME 'erp_probe_udf';
#define ERP_PROBE_EXPORT __attribute__((visibility("default")))

extern "C" ERP_PROBE_EXPORT int erp_probe(const int *value) noexcept
{
    if (!value)
        return 0;
    // Unsigned arithmetic: the engine may hand us INT_MAX.
    return static_cast<int>(static_cast<unsigned>(*value) + 1u);
}
