SET TERM ^ ;

/* An operation's postings follow it: rewritten when it is inserted and
   when what they are made from changes (not on a payment link, whose
   postings are its own); its balance, and that of a document it named for
   offset before, follow too. */
CREATE TRIGGER ECONOMYDOCUM_AI FOR ECONOMYDOCUM ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE ECONOMYDOCUM_POSTS_MAKE (NEW.CDECONOMYDOCUM);
END^

SET TERM ; ^
