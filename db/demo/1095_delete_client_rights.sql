/* The firm deletion window's own attachment switches triggers and looks at
   every attachment: the administrators' login may take the role RDB$ADMIN for
   it. The main connection never names the role, and no other login has it. */
GRANT RDB$ADMIN TO ZIR_ADMIN;
COMMIT;
