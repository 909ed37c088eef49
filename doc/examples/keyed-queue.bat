|CRT0001         |QCRTDQKY   |Keyed queue, keys of 4 characters|EXKEYED|SYSA|128|0|0|0|0|Tarnel example: keyed queue|4|
|SND0002         |QSNDDQKY   |Key 0002|EXKEYED|6|SYSA|0002|SECOND|
|SND0003         |QSNDDQKY   |Key 0001|EXKEYED|5|SYSA|0001|FIRST|
|SND0004         |QSNDDQKY   |Key 0003, the key over two lines|EXKEYED|5|SYSA|00||
 key goes on:    |03|THIRD|
|RCV0005         |QRCVDQKY   |First entry whose key is GE 0002|EXKEYED|SYSA|0|0|GE|0002|
|RCV0006         |QRCVDQKY   |The entry of key 0001 exactly|EXKEYED|SYSA|0|0|EQ|0001|
|RCV0007         |QRCVDQKY   |What is left below key 9999: key 0003|EXKEYED|SYSA|5|0|LT|9999|
|                |SPACE      ||
|DLT0008         |QDLTDTAQ   |Delete the queue|EXKEYED|SYSA|
