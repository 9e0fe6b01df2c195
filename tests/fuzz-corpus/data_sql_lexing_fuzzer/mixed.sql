select 'it''s
:x' from t -- c /* 
where /* a
*/ "N""" = 1 /*/ */