/* The one-row table every client select of server functions runs from: the
   group logins read it after the login and in the start-up's checks. */
GRANT SELECT ON JOBS_EMPTY TO PUBLIC;
